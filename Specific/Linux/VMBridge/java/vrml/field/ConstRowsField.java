// ConstRowsField: the read-only lists whose elements are rows of floats of one length (colours, vectors, rotations).
package vrml.field;

import vrml.BaseNode;

abstract class ConstRowsField extends vrml.ConstMField {
    float[][] values;
    private final int width;

    ConstRowsField(int width) {
        this.width = width;
    }

    ConstRowsField(int width, BaseNode node, int eventID) {
        super(node, eventID);
        this.width = width;
    }

    ConstRowsField(int width, float[][] values) {
        this.width = width;
        this.values = rows(values);
    }

    // Reads the node's value into values; writes values to the node.
    abstract void fetch();

    final float[][] rows(float[][] value) {
        if (value == null) return null;
        float[][] copy = new float[value.length][];
        for (int i = 0; i < value.length; i++) copy[i] = java.util.Arrays.copyOf(value[i], width);
        return copy;
    }

    private void check(int index) {
        if (values == null || index < 0 || index >= values.length) throw new ArrayIndexOutOfBoundsException(index);
    }

    public int getSize() {
        fetch();
        return values == null ? 0 : values.length;
    }

    // The elements into value, a row of the element's floats each.
    public void getValue(float[][] value) {
        fetch();
        if (values == null) return;
        for (int i = 0; i < Math.min(values.length, value.length); i++) System.arraycopy(values[i], 0, value[i], 0, width);
    }

    public void get1Value(int index, float[] value) {
        fetch();
        check(index);
        System.arraycopy(values[index], 0, value, 0, width);
    }

    public String toString() {
        fetch();
        return values == null ? "[]" : java.util.Arrays.deepToString(values);
    }
}
