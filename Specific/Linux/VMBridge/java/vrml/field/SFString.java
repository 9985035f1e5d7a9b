// SFString: the SFString field, a text
package vrml.field;

import vrml.BaseNode;
import vrml.Browser;

public class SFString extends vrml.Field {
    String value;

    // The field of the event with that ID on the node; its value is read from the node when asked for.
    public SFString(BaseNode node, int eventID) {
        super(node, eventID);
    }

    public SFString(String value) {
        this.value = value;
    }

    public String getValue() {
        if (node != null) Browser.getFieldValueSFString(this);
        return value;
    }

    public void setValue(String value) {
        this.value = value;
        if (node != null) Browser.setFieldValueSFString(this);
    }

    public void setValue(ConstSFString field) {
        setValue(field.getValue());
    }

    public void setValue(SFString field) {
        setValue(field.getValue());
    }

    public String toString() {
        String value = getValue();
        return value == null ? "" : "\"" + value + "\"";
    }
}
