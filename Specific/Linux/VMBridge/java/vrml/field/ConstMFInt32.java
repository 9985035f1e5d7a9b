// ConstMFInt32: the read-only MFInt32 field, a list of 32-bit integers
package vrml.field;

import vrml.BaseNode;
import vrml.Browser;

public class ConstMFInt32 extends vrml.ConstMField {
    int[] values;

    // The field of the event with that ID on the node; its value is read from the node when asked for.
    public ConstMFInt32(BaseNode node, int eventID) {
        super(node, eventID);
    }

    public ConstMFInt32(int[] values) {
        this.values = values == null ? null : values.clone();
    }

    public int getSize() {
        if (node != null) Browser.getFieldValueMFInt32(this);
        return values == null ? 0 : values.length;
    }

    public void getValue(int[] value) {
        if (node != null) Browser.getFieldValueMFInt32(this);
        if (values != null) System.arraycopy(values, 0, value, 0, Math.min(values.length, value.length));
    }

    public int get1Value(int index) {
        if (node != null) Browser.getFieldValueMFInt32(this);
        if (values == null || index < 0 || index >= values.length) throw new ArrayIndexOutOfBoundsException(index);
        return values[index];
    }

    public String toString() {
        if (node != null) Browser.getFieldValueMFInt32(this);
        return values == null ? "[]" : java.util.Arrays.toString(values);
    }
}
