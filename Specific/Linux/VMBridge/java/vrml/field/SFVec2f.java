// SFVec2f: the SFVec2f field, a 2D vector
package vrml.field;

import vrml.BaseNode;
import vrml.Browser;

public class SFVec2f extends vrml.Field {
    float x, y;

    // The field of the event with that ID on the node; its value is read from the node when asked for.
    public SFVec2f(BaseNode node, int eventID) {
        super(node, eventID);
    }

    public SFVec2f(float x, float y) {
        this.x = x;
        this.y = y;
    }

    public SFVec2f(float[] value) {
        x = value[0];
        y = value[1];
    }

    // The components into value, which holds at least 2 floats.
    public void getValue(float[] value) {
        if (node != null) Browser.getFieldValueSFVec2f(this);
        value[0] = x;
        value[1] = y;
    }

    public float getX() {
        if (node != null) Browser.getFieldValueSFVec2f(this);
        return x;
    }

    public float getY() {
        if (node != null) Browser.getFieldValueSFVec2f(this);
        return y;
    }

    public void setValue(float[] value) {
        x = value[0];
        y = value[1];
        if (node != null) Browser.setFieldValueSFVec2f(this);
    }

    public void setValue(float x, float y) {
        this.x = x;
        this.y = y;
        if (node != null) Browser.setFieldValueSFVec2f(this);
    }

    public void setValue(ConstSFVec2f field) {
        float[] value = new float[2];
        field.getValue(value);
        setValue(value);
    }

    public void setValue(SFVec2f field) {
        float[] value = new float[2];
        field.getValue(value);
        setValue(value);
    }

    public String toString() {
        if (node != null) Browser.getFieldValueSFVec2f(this);
        return x + " " + y;
    }
}
