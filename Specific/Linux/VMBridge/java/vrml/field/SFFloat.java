// SFFloat: the SFFloat field, a float
package vrml.field;

import vrml.BaseNode;
import vrml.Browser;

public class SFFloat extends vrml.Field {
    float value;

    // The field of the event with that ID on the node; its value is read from the node when asked for.
    public SFFloat(BaseNode node, int eventID) {
        super(node, eventID);
    }

    public SFFloat(float value) {
        this.value = value;
    }

    public float getValue() {
        if (node != null) Browser.getFieldValueSFFloat(this);
        return value;
    }

    public void setValue(float value) {
        this.value = value;
        if (node != null) Browser.setFieldValueSFFloat(this);
    }

    public void setValue(ConstSFFloat field) {
        setValue(field.getValue());
    }

    public void setValue(SFFloat field) {
        setValue(field.getValue());
    }

    public String toString() {
        return String.valueOf(getValue());
    }
}
