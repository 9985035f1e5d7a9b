// MFColor: the MFColor field, a list of colours, 3 floats each
package vrml.field;

import vrml.BaseNode;
import vrml.Browser;

public class MFColor extends vrml.MField {
    float[][] values;

    // The field of the event with that ID on the node; its value is read from the node when asked for.
    public MFColor(BaseNode node, int eventID) {
        super(node, eventID);
    }

    public MFColor(float[][] values) {
        this.values = rows(values);
    }

    static float[][] rows(float[][] value) {
        if (value == null) return null;
        float[][] copy = new float[value.length][];
        for (int i = 0; i < value.length; i++) copy[i] = java.util.Arrays.copyOf(value[i], 3);
        return copy;
    }

    public int getSize() {
        if (node != null) Browser.getFieldValueMFColor(this);
        return values == null ? 0 : values.length;
    }

    // The elements into value, a row of 3 floats each.
    public void getValue(float[][] value) {
        if (node != null) Browser.getFieldValueMFColor(this);
        if (values == null) return;
        for (int i = 0; i < Math.min(values.length, value.length); i++) System.arraycopy(values[i], 0, value[i], 0, 3);
    }

    public void get1Value(int index, float[] value) {
        if (node != null) Browser.getFieldValueMFColor(this);
        if (values == null || index < 0 || index >= values.length) throw new ArrayIndexOutOfBoundsException(index);
        System.arraycopy(values[index], 0, value, 0, 3);
    }

    public void setValue(float[][] value) {
        values = rows(value);
        if (node != null) Browser.setFieldValueMFColor(this);
    }

    public void set1Value(int index, float[] value) {
        if (node != null) Browser.getFieldValueMFColor(this);
        if (values == null || index < 0 || index >= values.length) throw new ArrayIndexOutOfBoundsException(index);
        values[index] = java.util.Arrays.copyOf(value, 3);
        if (node != null) Browser.setFieldValueMFColor(this);
    }

    public void addValue(float[] value) {
        if (node != null) Browser.getFieldValueMFColor(this);
        int n = values == null ? 0 : values.length;
        values = values == null ? new float[1][] : java.util.Arrays.copyOf(values, n + 1);
        values[n] = java.util.Arrays.copyOf(value, 3);
        if (node != null) Browser.setFieldValueMFColor(this);
    }

    public void clear() {
        values = new float[0][];
        if (node != null) Browser.setFieldValueMFColor(this);
    }

    public String toString() {
        if (node != null) Browser.getFieldValueMFColor(this);
        return values == null ? "[]" : java.util.Arrays.deepToString(values);
    }
}
