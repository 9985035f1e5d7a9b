// MFColor: the MFColor field, a list of colours, 3 floats each
package vrml.field;

import vrml.BaseNode;
import vrml.Browser;

public class MFColor extends RowsField {
    public MFColor() {
        super(3);
    }

    // The field of the event with that ID on the node; its value is read from the node when asked for.
    public MFColor(BaseNode node, int eventID) {
        super(3, node, eventID);
    }

    public MFColor(float[][] values) {
        super(3, values);
    }

    void fetch() {
        if (node != null) Browser.getFieldValueMFColor(this);
    }

    void store() {
        if (node != null) Browser.setFieldValueMFColor(this);
    }
}
