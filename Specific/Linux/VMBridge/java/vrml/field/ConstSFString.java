// ConstSFString: the read-only SFString field, a text
package vrml.field;

import vrml.BaseNode;
import vrml.Browser;

public class ConstSFString extends vrml.ConstField {
    String value;

    // The field of the event with that ID on the node; its value is read from the node when asked for.
    public ConstSFString(BaseNode node, int eventID) {
        super(node, eventID);
    }

    public ConstSFString(String value) {
        this.value = value;
    }

    public String getValue() {
        if (node != null) Browser.getFieldValueSFString(this);
        return value;
    }

    public String toString() {
        String value = getValue();
        return value == null ? "" : "\"" + value + "\"";
    }
}
