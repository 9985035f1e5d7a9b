// SFRotation: the SFRotation field, a rotation about an axis, the angle in radians
package vrml.field;

import vrml.BaseNode;
import vrml.Browser;

public class SFRotation extends vrml.Field {
    float x, y, z, angle;

    // The field of the event with that ID on the node; its value is read from the node when asked for.
    public SFRotation(BaseNode node, int eventID) {
        super(node, eventID);
    }

    public SFRotation(float x, float y, float z, float angle) {
        this.x = x;
        this.y = y;
        this.z = z;
        this.angle = angle;
    }

    public SFRotation(float[] value) {
        x = value[0];
        y = value[1];
        z = value[2];
        angle = value[3];
    }

    // The components into value, which holds at least 4 floats.
    public void getValue(float[] value) {
        if (node != null) Browser.getFieldValueSFRotation(this);
        value[0] = x;
        value[1] = y;
        value[2] = z;
        value[3] = angle;
    }

    public float getX() {
        if (node != null) Browser.getFieldValueSFRotation(this);
        return x;
    }

    public float getY() {
        if (node != null) Browser.getFieldValueSFRotation(this);
        return y;
    }

    public float getZ() {
        if (node != null) Browser.getFieldValueSFRotation(this);
        return z;
    }

    public float getAngle() {
        if (node != null) Browser.getFieldValueSFRotation(this);
        return angle;
    }

    public void setValue(float[] value) {
        x = value[0];
        y = value[1];
        z = value[2];
        angle = value[3];
        if (node != null) Browser.setFieldValueSFRotation(this);
    }

    public void setValue(float x, float y, float z, float angle) {
        this.x = x;
        this.y = y;
        this.z = z;
        this.angle = angle;
        if (node != null) Browser.setFieldValueSFRotation(this);
    }

    public void setValue(ConstSFRotation field) {
        float[] value = new float[4];
        field.getValue(value);
        setValue(value);
    }

    public void setValue(SFRotation field) {
        float[] value = new float[4];
        field.getValue(value);
        setValue(value);
    }

    public String toString() {
        if (node != null) Browser.getFieldValueSFRotation(this);
        return x + " " + y + " " + z + " " + angle;
    }
}
