// MField: a field holding a list of values.
package vrml;

public abstract class MField extends Field {
    protected MField() {
    }

    protected MField(BaseNode node, int eventID) {
        super(node, eventID);
    }

    public abstract int getSize();

    public abstract void clear();
}
