// SFTime: the SFTime field, a time in seconds
package vrml.field;

import vrml.BaseNode;
import vrml.Browser;

public class SFTime extends vrml.Field {
    double value;

    // The field of the event with that ID on the node; its value is read from the node when asked for.
    public SFTime(BaseNode node, int eventID) {
        super(node, eventID);
    }

    public SFTime(double value) {
        this.value = value;
    }

    public double getValue() {
        if (node != null) Browser.getFieldValueSFTime(this);
        return value;
    }

    public void setValue(double value) {
        this.value = value;
        if (node != null) Browser.setFieldValueSFTime(this);
    }

    public void setValue(ConstSFTime field) {
        setValue(field.getValue());
    }

    public void setValue(SFTime field) {
        setValue(field.getValue());
    }

    public String toString() {
        return String.valueOf(getValue());
    }
}
