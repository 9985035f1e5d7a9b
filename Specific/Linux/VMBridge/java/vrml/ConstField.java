// ConstField: a field a script may only read, such as the value of an event handed to it.
package vrml;

public abstract class ConstField extends Field {
    protected ConstField() {
    }

    protected ConstField(BaseNode node, int eventID) {
        super(node, eventID);
    }
}
