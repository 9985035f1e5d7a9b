// MFFloat: the MFFloat field, a list of floats
package vrml.field;

import vrml.BaseNode;
import vrml.Browser;

public class MFFloat extends vrml.MField {
    float[] values;

    // The field of the event with that ID on the node; its value is read from the node when asked for.
    public MFFloat(BaseNode node, int eventID) {
        super(node, eventID);
    }

    public MFFloat(float[] values) {
        this.values = values == null ? null : values.clone();
    }

    public int getSize() {
        if (node != null) Browser.getFieldValueMFFloat(this);
        return values == null ? 0 : values.length;
    }

    public void getValue(float[] value) {
        if (node != null) Browser.getFieldValueMFFloat(this);
        if (values != null) System.arraycopy(values, 0, value, 0, Math.min(values.length, value.length));
    }

    public float get1Value(int index) {
        if (node != null) Browser.getFieldValueMFFloat(this);
        if (values == null || index < 0 || index >= values.length) throw new ArrayIndexOutOfBoundsException(index);
        return values[index];
    }

    public void setValue(float[] value) {
        values = value == null ? null : value.clone();
        if (node != null) Browser.setFieldValueMFFloat(this);
    }

    public void setValue(int size, float[] value) {
        values = java.util.Arrays.copyOf(value, size);
        if (node != null) Browser.setFieldValueMFFloat(this);
    }

    public void set1Value(int index, float value) {
        if (node != null) Browser.getFieldValueMFFloat(this);
        if (values == null || index < 0 || index >= values.length) throw new ArrayIndexOutOfBoundsException(index);
        values[index] = value;
        if (node != null) Browser.setFieldValueMFFloat(this);
    }

    public void addValue(float value) {
        if (node != null) Browser.getFieldValueMFFloat(this);
        int n = values == null ? 0 : values.length;
        values = values == null ? new float[1] : java.util.Arrays.copyOf(values, n + 1);
        values[n] = value;
        if (node != null) Browser.setFieldValueMFFloat(this);
    }

    public void clear() {
        values = new float[0];
        if (node != null) Browser.setFieldValueMFFloat(this);
    }

    public void delete(int index) {
        if (node != null) Browser.getFieldValueMFFloat(this);
        if (values == null || index < 0 || index >= values.length) throw new ArrayIndexOutOfBoundsException(index);
        float[] rest = new float[values.length - 1];
        System.arraycopy(values, 0, rest, 0, index);
        System.arraycopy(values, index + 1, rest, index, rest.length - index);
        values = rest;
        if (node != null) Browser.setFieldValueMFFloat(this);
    }

    public String toString() {
        if (node != null) Browser.getFieldValueMFFloat(this);
        return values == null ? "[]" : java.util.Arrays.toString(values);
    }
}
