// MFInt32: the MFInt32 field, a list of 32-bit integers
package vrml.field;

import vrml.BaseNode;
import vrml.Browser;

public class MFInt32 extends vrml.MField {
    int[] values;

    // The field of the event with that ID on the node; its value is read from the node when asked for.
    public MFInt32(BaseNode node, int eventID) {
        super(node, eventID);
    }

    public MFInt32(int[] values) {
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

    public void setValue(int[] value) {
        values = value == null ? null : value.clone();
        if (node != null) Browser.setFieldValueMFInt32(this);
    }

    public void setValue(int size, int[] value) {
        values = java.util.Arrays.copyOf(value, size);
        if (node != null) Browser.setFieldValueMFInt32(this);
    }

    public void set1Value(int index, int value) {
        if (node != null) Browser.getFieldValueMFInt32(this);
        if (values == null || index < 0 || index >= values.length) throw new ArrayIndexOutOfBoundsException(index);
        values[index] = value;
        if (node != null) Browser.setFieldValueMFInt32(this);
    }

    public void addValue(int value) {
        if (node != null) Browser.getFieldValueMFInt32(this);
        int n = values == null ? 0 : values.length;
        values = values == null ? new int[1] : java.util.Arrays.copyOf(values, n + 1);
        values[n] = value;
        if (node != null) Browser.setFieldValueMFInt32(this);
    }

    public void clear() {
        values = new int[0];
        if (node != null) Browser.setFieldValueMFInt32(this);
    }

    public void delete(int index) {
        if (node != null) Browser.getFieldValueMFInt32(this);
        if (values == null || index < 0 || index >= values.length) throw new ArrayIndexOutOfBoundsException(index);
        int[] rest = new int[values.length - 1];
        System.arraycopy(values, 0, rest, 0, index);
        System.arraycopy(values, index + 1, rest, index, rest.length - index);
        values = rest;
        if (node != null) Browser.setFieldValueMFInt32(this);
    }

    public String toString() {
        if (node != null) Browser.getFieldValueMFInt32(this);
        return values == null ? "[]" : java.util.Arrays.toString(values);
    }
}
