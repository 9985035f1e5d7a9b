// ConstSFInt32: the read-only SFInt32 field, a 32-bit integer
package vrml.field;

import vrml.BaseNode;
import vrml.Browser;

public class ConstSFInt32 extends vrml.ConstField {
    int value;

    // The field of the event with that ID on the node; its value is read from the node when asked for.
    public ConstSFInt32(BaseNode node, int eventID) {
        super(node, eventID);
    }

    public ConstSFInt32(int value) {
        this.value = value;
    }

    public int getValue() {
        if (node != null) Browser.getFieldValueSFInt32(this);
        return value;
    }

    public String toString() {
        return String.valueOf(getValue());
    }
}
