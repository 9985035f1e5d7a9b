// MFVec3f: the MFVec3f field, a list of 3D vectors, 3 floats each
package vrml.field;

import vrml.BaseNode;
import vrml.Browser;

public class MFVec3f extends RowsField {
    public MFVec3f() {
        super(3);
    }

    // The field of the event with that ID on the node; its value is read from the node when asked for.
    public MFVec3f(BaseNode node, int eventID) {
        super(3, node, eventID);
    }

    public MFVec3f(float[][] values) {
        super(3, values);
    }

    void fetch() {
        if (node != null) Browser.getFieldValueMFVec3f(this);
    }

    void store() {
        if (node != null) Browser.setFieldValueMFVec3f(this);
    }
}
