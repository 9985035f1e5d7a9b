// MFVec2f: the MFVec2f field, a list of 2D vectors, 2 floats each
package vrml.field;

import vrml.BaseNode;
import vrml.Browser;

public class MFVec2f extends RowsField {
    public MFVec2f() {
        super(2);
    }

    // The field of the event with that ID on the node; its value is read from the node when asked for.
    public MFVec2f(BaseNode node, int eventID) {
        super(2, node, eventID);
    }

    public MFVec2f(float[][] values) {
        super(2, values);
    }

    void fetch() {
        if (node != null) Browser.getFieldValueMFVec2f(this);
    }

    void store() {
        if (node != null) Browser.setFieldValueMFVec2f(this);
    }
}
