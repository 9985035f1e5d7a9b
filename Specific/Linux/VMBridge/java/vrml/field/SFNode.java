// SFNode: the SFNode field, a node or null
package vrml.field;

import vrml.BaseNode;
import vrml.Browser;

public class SFNode extends vrml.Field {
    BaseNode value;

    // The field of the event with that ID on the node; its value is read from the node when asked for.
    public SFNode(BaseNode node, int eventID) {
        super(node, eventID);
    }

    public SFNode(BaseNode value) {
        this.value = value;
    }

    public BaseNode getValue() {
        if (node != null) Browser.getFieldValueSFNode(this);
        return value;
    }

    public void setValue(BaseNode value) {
        this.value = value;
        if (node != null) Browser.setFieldValueSFNode(this);
    }

    public void setValue(ConstSFNode field) {
        setValue(field.getValue());
    }

    public void setValue(SFNode field) {
        setValue(field.getValue());
    }

    public String toString() {
        BaseNode value = getValue();
        return value == null ? "NULL" : value.toString();
    }
}
