// SFBool: the SFBool field, a boolean
package vrml.field;

import vrml.BaseNode;
import vrml.Browser;

public class SFBool extends vrml.Field {
    boolean value;

    // The field of the event with that ID on the node; its value is read from the node when asked for.
    public SFBool(BaseNode node, int eventID) {
        super(node, eventID);
    }

    public SFBool(boolean value) {
        this.value = value;
    }

    public boolean getValue() {
        if (node != null) Browser.getFieldValueSFBool(this);
        return value;
    }

    public void setValue(boolean value) {
        this.value = value;
        if (node != null) Browser.setFieldValueSFBool(this);
    }

    public void setValue(ConstSFBool field) {
        setValue(field.getValue());
    }

    public void setValue(SFBool field) {
        setValue(field.getValue());
    }

    public String toString() {
        return String.valueOf(getValue());
    }
}
