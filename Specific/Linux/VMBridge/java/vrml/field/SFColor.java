// SFColor: the SFColor field, a colour
package vrml.field;

import vrml.BaseNode;
import vrml.Browser;

public class SFColor extends vrml.Field {
    float red, green, blue;

    // The field of the event with that ID on the node; its value is read from the node when asked for.
    public SFColor(BaseNode node, int eventID) {
        super(node, eventID);
    }

    public SFColor(float red, float green, float blue) {
        this.red = red;
        this.green = green;
        this.blue = blue;
    }

    public SFColor(float[] value) {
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

    public void setValue(float[] value) {
        red = value[0];
        green = value[1];
        blue = value[2];
        if (node != null) Browser.setFieldValueSFColor(this);
    }

    public void setValue(float red, float green, float blue) {
        this.red = red;
        this.green = green;
        this.blue = blue;
        if (node != null) Browser.setFieldValueSFColor(this);
    }

    public void setValue(ConstSFColor field) {
        float[] value = new float[3];
        field.getValue(value);
        setValue(value);
    }

    public void setValue(SFColor field) {
        float[] value = new float[3];
        field.getValue(value);
        setValue(value);
    }

    public String toString() {
        if (node != null) Browser.getFieldValueSFColor(this);
        return red + " " + green + " " + blue;
    }
}
