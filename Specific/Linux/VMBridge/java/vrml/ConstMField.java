// ConstMField: a read-only field holding a list of values.
package vrml;

public abstract class ConstMField extends ConstField {
    protected ConstMField() {
    }

    protected ConstMField(BaseNode node, int eventID) {
        super(node, eventID);
    }

    public abstract int getSize();
}
