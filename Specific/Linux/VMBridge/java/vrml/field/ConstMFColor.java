// ConstMFColor: the read-only MFColor field, a list of colours, 3 floats each
package vrml.field;

import vrml.BaseNode;
import vrml.Browser;

public class ConstMFColor extends ConstRowsField {
    public ConstMFColor() {
        super(3);
    }

    // The field of the event with that ID on the node; its value is read from the node when asked for.
    public ConstMFColor(BaseNode node, int eventID) {
        super(3, node, eventID);
    }

    public ConstMFColor(float[][] values) {
        super(3, values);
    }

    void fetch() {
        if (node != null) Browser.getFieldValueMFColor(this);
    }
}
