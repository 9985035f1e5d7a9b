// MFRotation: the MFRotation field, a list of rotations, 4 floats each
package vrml.field;

import vrml.BaseNode;
import vrml.Browser;

public class MFRotation extends RowsField {
    public MFRotation() {
        super(4);
    }

    // The field of the event with that ID on the node; its value is read from the node when asked for.
    public MFRotation(BaseNode node, int eventID) {
        super(4, node, eventID);
    }

    public MFRotation(float[][] values) {
        super(4, values);
    }

    void fetch() {
        if (node != null) Browser.getFieldValueMFRotation(this);
    }

    void store() {
        if (node != null) Browser.setFieldValueMFRotation(this);
    }
}
