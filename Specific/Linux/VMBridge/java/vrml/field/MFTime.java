// MFTime: the MFTime field, a list of times
package vrml.field;

import vrml.BaseNode;
import vrml.Browser;

public class MFTime extends vrml.MField {
    double[] values;

    // The field of the event with that ID on the node; its value is read from the node when asked for.
    public MFTime(BaseNode node, int eventID) {
        super(node, eventID);
    }

    public MFTime(double[] values) {
        this.values = values == null ? null : values.clone();
    }

    public int getSize() {
        if (node != null) Browser.getFieldValueMFTime(this);
        return values == null ? 0 : values.length;
    }

    public void getValue(double[] value) {
        if (node != null) Browser.getFieldValueMFTime(this);
        if (values != null) System.arraycopy(values, 0, value, 0, Math.min(values.length, value.length));
    }

    public double get1Value(int index) {
        if (node != null) Browser.getFieldValueMFTime(this);
        if (values == null || index < 0 || index >= values.length) throw new ArrayIndexOutOfBoundsException(index);
        return values[index];
    }

    public void setValue(double[] value) {
        values = value == null ? null : value.clone();
        if (node != null) Browser.setFieldValueMFTime(this);
    }

    public void setValue(int size, double[] value) {
        values = java.util.Arrays.copyOf(value, size);
        if (node != null) Browser.setFieldValueMFTime(this);
    }

    public void set1Value(int index, double value) {
        if (node != null) Browser.getFieldValueMFTime(this);
        if (values == null || index < 0 || index >= values.length) throw new ArrayIndexOutOfBoundsException(index);
        values[index] = value;
        if (node != null) Browser.setFieldValueMFTime(this);
    }

    public void addValue(double value) {
        if (node != null) Browser.getFieldValueMFTime(this);
        int n = values == null ? 0 : values.length;
        values = values == null ? new double[1] : java.util.Arrays.copyOf(values, n + 1);
        values[n] = value;
        if (node != null) Browser.setFieldValueMFTime(this);
    }

    public void clear() {
        values = new double[0];
        if (node != null) Browser.setFieldValueMFTime(this);
    }

    public void delete(int index) {
        if (node != null) Browser.getFieldValueMFTime(this);
        if (values == null || index < 0 || index >= values.length) throw new ArrayIndexOutOfBoundsException(index);
        double[] rest = new double[values.length - 1];
        System.arraycopy(values, 0, rest, 0, index);
        System.arraycopy(values, index + 1, rest, index, rest.length - index);
        values = rest;
        if (node != null) Browser.setFieldValueMFTime(this);
    }

    public String toString() {
        if (node != null) Browser.getFieldValueMFTime(this);
        return values == null ? "[]" : java.util.Arrays.toString(values);
    }
}
