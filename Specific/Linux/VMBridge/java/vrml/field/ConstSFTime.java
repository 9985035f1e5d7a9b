// ConstSFTime: the read-only SFTime field, a time in seconds
package vrml.field;

import vrml.BaseNode;
import vrml.Browser;

public class ConstSFTime extends vrml.ConstField {
    double value;

    // The field of the event with that ID on the node; its value is read from the node when asked for.
    public ConstSFTime(BaseNode node, int eventID) {
        super(node, eventID);
    }

    public ConstSFTime(double value) {
        this.value = value;
    }

    public double getValue() {
        if (node != null) Browser.getFieldValueSFTime(this);
        return value;
    }

    public String toString() {
        return String.valueOf(getValue());
    }
}
