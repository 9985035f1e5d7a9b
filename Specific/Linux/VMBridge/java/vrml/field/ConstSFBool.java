// ConstSFBool: the read-only SFBool field, a boolean
package vrml.field;

import vrml.BaseNode;
import vrml.Browser;

public class ConstSFBool extends vrml.ConstField {
    boolean value;

    // The field of the event with that ID on the node; its value is read from the node when asked for.
    public ConstSFBool(BaseNode node, int eventID) {
        super(node, eventID);
    }

    public ConstSFBool(boolean value) {
        this.value = value;
    }

    public boolean getValue() {
        if (node != null) Browser.getFieldValueSFBool(this);
        return value;
    }

    public String toString() {
        return String.valueOf(getValue());
    }
}
