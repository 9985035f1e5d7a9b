// ConstMFVec2f: the read-only MFVec2f field, a list of 2D vectors, 2 floats each
package vrml.field;

import vrml.BaseNode;
import vrml.Browser;

public class ConstMFVec2f extends ConstRowsField {
    public ConstMFVec2f() {
        super(2);
    }

    // The field of the event with that ID on the node; its value is read from the node when asked for.
    public ConstMFVec2f(BaseNode node, int eventID) {
        super(2, node, eventID);
    }

    public ConstMFVec2f(float[][] values) {
        super(2, values);
    }

    void fetch() {
        if (node != null) Browser.getFieldValueMFVec2f(this);
    }
}
