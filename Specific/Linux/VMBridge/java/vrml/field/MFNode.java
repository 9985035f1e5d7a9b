// MFNode: the MFNode field, a list of nodes
package vrml.field;

import vrml.BaseNode;
import vrml.Browser;

public class MFNode extends vrml.MField {
    BaseNode[] values;

    // The field of the event with that ID on the node; its value is read from the node when asked for.
    public MFNode(BaseNode node, int eventID) {
        super(node, eventID);
    }

    public MFNode(BaseNode[] values) {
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

    public void setValue(BaseNode[] value) {
        values = value == null ? null : value.clone();
        if (node != null) Browser.setFieldValueMFNode(this);
    }

    public void set1Value(int index, BaseNode value) {
        if (node != null) Browser.getFieldValueMFNode(this);
        if (values == null || index < 0 || index >= values.length) throw new ArrayIndexOutOfBoundsException(index);
        // The browser's arrays hold vrml.node.Node: a copy of our own takes any node, the script's own too.
        values = java.util.Arrays.copyOf(values, values.length, BaseNode[].class);
        values[index] = value;
        if (node != null) Browser.setFieldValueMFNode(this);
    }

    public void addValue(BaseNode value) {
        if (node != null) Browser.getFieldValueMFNode(this);
        int n = values == null ? 0 : values.length;
        values = values == null ? new BaseNode[1] : java.util.Arrays.copyOf(values, n + 1, BaseNode[].class);
        values[n] = value;
        if (node != null) Browser.setFieldValueMFNode(this);
    }

    public void clear() {
        values = new BaseNode[0];
        if (node != null) Browser.setFieldValueMFNode(this);
    }

    public String toString() {
        if (node != null) Browser.getFieldValueMFNode(this);
        return values == null ? "[]" : java.util.Arrays.toString(values);
    }
}
