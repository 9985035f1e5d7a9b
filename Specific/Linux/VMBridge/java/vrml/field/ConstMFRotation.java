// ConstMFRotation: the read-only MFRotation field, a list of rotations, 4 floats each
package vrml.field;

import vrml.BaseNode;
import vrml.Browser;

public class ConstMFRotation extends vrml.ConstMField {
    float[][] values;

    // The field of the event with that ID on the node; its value is read from the node when asked for.
    public ConstMFRotation(BaseNode node, int eventID) {
        super(node, eventID);
    }

    public ConstMFRotation(float[][] values) {
        this.values = rows(values);
    }

    static float[][] rows(float[][] value) {
        if (value == null) return null;
        float[][] copy = new float[value.length][];
        for (int i = 0; i < value.length; i++) copy[i] = java.util.Arrays.copyOf(value[i], 4);
        return copy;
    }

    public int getSize() {
        if (node != null) Browser.getFieldValueMFRotation(this);
        return values == null ? 0 : values.length;
    }

    // The elements into value, a row of 4 floats each.
    public void getValue(float[][] value) {
        if (node != null) Browser.getFieldValueMFRotation(this);
        if (values == null) return;
        for (int i = 0; i < Math.min(values.length, value.length); i++) System.arraycopy(values[i], 0, value[i], 0, 4);
    }

    public void get1Value(int index, float[] value) {
        if (node != null) Browser.getFieldValueMFRotation(this);
        if (values == null || index < 0 || index >= values.length) throw new ArrayIndexOutOfBoundsException(index);
        System.arraycopy(values[index], 0, value, 0, 4);
    }

    public String toString() {
        if (node != null) Browser.getFieldValueMFRotation(this);
        return values == null ? "[]" : java.util.Arrays.deepToString(values);
    }
}
