// ConstMFVec3f: the read-only MFVec3f field, a list of 3D vectors, 3 floats each
package vrml.field;

import vrml.BaseNode;
import vrml.Browser;

public class ConstMFVec3f extends ConstRowsField {
    public ConstMFVec3f() {
        super(3);
    }

    // The field of the event with that ID on the node; its value is read from the node when asked for.
    public ConstMFVec3f(BaseNode node, int eventID) {
        super(3, node, eventID);
    }

    public ConstMFVec3f(float[][] values) {
        super(3, values);
    }

    void fetch() {
        if (node != null) Browser.getFieldValueMFVec3f(this);
    }
}
