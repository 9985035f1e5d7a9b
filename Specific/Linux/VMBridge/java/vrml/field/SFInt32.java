// SFInt32: the SFInt32 field, a 32-bit integer
package vrml.field;

import vrml.BaseNode;
import vrml.Browser;

public class SFInt32 extends vrml.Field {
    int value;

    // The field of the event with that ID on the node; its value is read from the node when asked for.
    public SFInt32(BaseNode node, int eventID) {
        super(node, eventID);
    }

    public SFInt32(int value) {
        this.value = value;
    }

    public int getValue() {
        if (node != null) Browser.getFieldValueSFInt32(this);
        return value;
    }

    public void setValue(int value) {
        this.value = value;
        if (node != null) Browser.setFieldValueSFInt32(this);
    }

    public void setValue(ConstSFInt32 field) {
        setValue(field.getValue());
    }

    public void setValue(SFInt32 field) {
        setValue(field.getValue());
    }

    public String toString() {
        return String.valueOf(getValue());
    }
}
