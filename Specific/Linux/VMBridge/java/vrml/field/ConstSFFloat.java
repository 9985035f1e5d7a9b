// ConstSFFloat: the read-only SFFloat field, a float
package vrml.field;

import vrml.BaseNode;
import vrml.Browser;

public class ConstSFFloat extends vrml.ConstField {
    float value;

    // The field of the event with that ID on the node; its value is read from the node when asked for.
    public ConstSFFloat(BaseNode node, int eventID) {
        super(node, eventID);
    }

    public ConstSFFloat(float value) {
        this.value = value;
    }

    public float getValue() {
        if (node != null) Browser.getFieldValueSFFloat(this);
        return value;
    }

    public String toString() {
        return String.valueOf(getValue());
    }
}
