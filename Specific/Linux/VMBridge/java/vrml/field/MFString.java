// MFString: the MFString field, a list of texts
package vrml.field;

import vrml.BaseNode;
import vrml.Browser;

public class MFString extends vrml.MField {
    String[] values;

    // The field of the event with that ID on the node; its value is read from the node when asked for.
    public MFString(BaseNode node, int eventID) {
        super(node, eventID);
    }

    public MFString(String[] values) {
        this.values = values == null ? null : values.clone();
    }

    public int getSize() {
        if (node != null) Browser.getFieldValueMFString(this);
        return values == null ? 0 : values.length;
    }

    public void getValue(String[] value) {
        if (node != null) Browser.getFieldValueMFString(this);
        if (values != null) System.arraycopy(values, 0, value, 0, Math.min(values.length, value.length));
    }

    public String get1Value(int index) {
        if (node != null) Browser.getFieldValueMFString(this);
        if (values == null || index < 0 || index >= values.length) throw new ArrayIndexOutOfBoundsException(index);
        return values[index];
    }

    public void setValue(String[] value) {
        values = value == null ? null : value.clone();
        if (node != null) Browser.setFieldValueMFString(this);
    }

    public void set1Value(int index, String value) {
        if (node != null) Browser.getFieldValueMFString(this);
        if (values == null || index < 0 || index >= values.length) throw new ArrayIndexOutOfBoundsException(index);
        values[index] = value;
        if (node != null) Browser.setFieldValueMFString(this);
    }

    public void addValue(String value) {
        if (node != null) Browser.getFieldValueMFString(this);
        int n = values == null ? 0 : values.length;
        values = values == null ? new String[1] : java.util.Arrays.copyOf(values, n + 1);
        values[n] = value;
        if (node != null) Browser.setFieldValueMFString(this);
    }

    public void clear() {
        values = new String[0];
        if (node != null) Browser.setFieldValueMFString(this);
    }

    public String toString() {
        if (node != null) Browser.getFieldValueMFString(this);
        return values == null ? "[]" : java.util.Arrays.toString(values);
    }
}
