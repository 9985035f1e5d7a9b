// ConstMFRotation: the read-only MFRotation field, a list of rotations, 4 floats each
package vrml.field;

import vrml.BaseNode;
import vrml.Browser;

public class ConstMFRotation extends ConstRowsField {
    public ConstMFRotation() {
        super(4);
    }

    // The field of the event with that ID on the node; its value is read from the node when asked for.
    public ConstMFRotation(BaseNode node, int eventID) {
        super(4, node, eventID);
    }

    public ConstMFRotation(float[][] values) {
        super(4, values);
    }

    void fetch() {
        if (node != null) Browser.getFieldValueMFRotation(this);
    }
}
