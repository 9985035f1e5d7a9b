// ConstSFColor: the read-only SFColor field, a colour
package vrml.field;

import vrml.BaseNode;
import vrml.Browser;

public class ConstSFColor extends vrml.ConstField {
    float red, green, blue;

    // The field of the event with that ID on the node; its value is read from the node when asked for.
    public ConstSFColor(BaseNode node, int eventID) {
        super(node, eventID);
    }

    public ConstSFColor(float red, float green, float blue) {
        this.red = red;
        this.green = green;
        this.blue = blue;
    }

    public ConstSFColor(float[] value) {
        red = value[0];
        green = value[1];
        blue = value[2];
    }

    // The components into value, which holds at least 3 floats.
    public void getValue(float[] value) {
        if (node != null) Browser.getFieldValueSFColor(this);
        value[0] = red;
        value[1] = green;
        value[2] = blue;
    }

    public float getRed() {
        if (node != null) Browser.getFieldValueSFColor(this);
        return red;
    }

    public float getGreen() {
        if (node != null) Browser.getFieldValueSFColor(this);
        return green;
    }

    public float getBlue() {
        if (node != null) Browser.getFieldValueSFColor(this);
        return blue;
    }

    public String toString() {
        if (node != null) Browser.getFieldValueSFColor(this);
        return red + " " + green + " " + blue;
    }
}
