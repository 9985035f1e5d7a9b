// ConstSFVec3f: the read-only SFVec3f field, a 3D vector
package vrml.field;

import vrml.BaseNode;
import vrml.Browser;

public class ConstSFVec3f extends vrml.ConstField {
    float x, y, z;

    // The field of the event with that ID on the node; its value is read from the node when asked for.
    public ConstSFVec3f(BaseNode node, int eventID) {
        super(node, eventID);
    }

    public ConstSFVec3f(float x, float y, float z) {
        this.x = x;
        this.y = y;
        this.z = z;
    }

    public ConstSFVec3f(float[] value) {
        x = value[0];
        y = value[1];
        z = value[2];
    }

    // The components into value, which holds at least 3 floats.
    public void getValue(float[] value) {
        if (node != null) Browser.getFieldValueSFVec3f(this);
        value[0] = x;
        value[1] = y;
        value[2] = z;
    }

    public float getX() {
        if (node != null) Browser.getFieldValueSFVec3f(this);
        return x;
    }

    public float getY() {
        if (node != null) Browser.getFieldValueSFVec3f(this);
        return y;
    }

    public float getZ() {
        if (node != null) Browser.getFieldValueSFVec3f(this);
        return z;
    }

    public String toString() {
        if (node != null) Browser.getFieldValueSFVec3f(this);
        return x + " " + y + " " + z;
    }
}
