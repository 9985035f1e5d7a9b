// ConstMFNode: the read-only MFNode field, a list of nodes
package vrml.field;

import vrml.BaseNode;
import vrml.Browser;

public class ConstMFNode extends vrml.ConstMField {
    BaseNode[] values;

    // The field of the event with that ID on the node; its value is read from the node when asked for.
    public ConstMFNode(BaseNode node, int eventID) {
        super(node, eventID);
    }

    public ConstMFNode(BaseNode[] values) {
        this.values = values == null ? null : values.clone();
    }

    public int getSize() {
        if (node != null) Browser.getFieldValueMFNode(this);
        return values == null ? 0 : values.length;
    }

    public void getValue(BaseNode[] value) {
        if (node != null) Browser.getFieldValueMFNode(this);
        if (values != null) System.arraycopy(values, 0, value, 0, Math.min(values.length, value.length));
    }

    public BaseNode get1Value(int index) {
        if (node != null) Browser.getFieldValueMFNode(this);
        if (values == null || index < 0 || index >= values.length) throw new ArrayIndexOutOfBoundsException(index);
        return values[index];
    }

    public String toString() {
        if (node != null) Browser.getFieldValueMFNode(this);
        return values == null ? "[]" : java.util.Arrays.toString(values);
    }
}
