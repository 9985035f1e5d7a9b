// ConstSFVec2f: the read-only SFVec2f field, a 2D vector
package vrml.field;

import vrml.BaseNode;
import vrml.Browser;

public class ConstSFVec2f extends vrml.ConstField {
    float x, y;

    // The field of the event with that ID on the node; its value is read from the node when asked for.
    public ConstSFVec2f(BaseNode node, int eventID) {
        super(node, eventID);
    }

    public ConstSFVec2f(float x, float y) {
        this.x = x;
        this.y = y;
    }

    public ConstSFVec2f(float[] value) {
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

    public String toString() {
        if (node != null) Browser.getFieldValueSFVec2f(this);
        return x + " " + y;
    }
}
