// ConstSFNode: the read-only SFNode field, a node or null
package vrml.field;

import vrml.BaseNode;
import vrml.Browser;

public class ConstSFNode extends vrml.ConstField {
    BaseNode value;

    // The field of the event with that ID on the node; its value is read from the node when asked for.
    public ConstSFNode(BaseNode node, int eventID) {
        super(node, eventID);
    }

    public ConstSFNode(BaseNode value) {
        this.value = value;
    }

    public BaseNode getValue() {
        if (node != null) Browser.getFieldValueSFNode(this);
        return value;
    }

    public String toString() {
        BaseNode value = getValue();
        return value == null ? "NULL" : value.toString();
    }
}
