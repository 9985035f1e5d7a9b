// Field: a value of one event of one node. A field bound to a node reads and writes the node's event; one
// made by a script holds its value only.
package vrml;

public abstract class Field implements Cloneable {
    // The public ID of the event, then its node (null for a field that a script made).
    protected int eventID;
    protected BaseNode node;

    protected Field() {
    }

    protected Field(BaseNode node, int eventID) {
        this.eventID = eventID;
        this.node = node;
    }

    public Object clone() {
        try {
            return super.clone();
        } catch (CloneNotSupportedException e) {
            throw new InternalError(e.toString());
        }
    }
}
