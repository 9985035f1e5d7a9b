// Node: a node of the world other than the script's own, with access to its events.
package vrml.node;

import vrml.BaseNode;
import vrml.Browser;
import vrml.Field;
import vrml.InvalidEventInException;
import vrml.InvalidEventOutException;
import vrml.InvalidExposedFieldException;
import vrml.InvalidFieldException;

public class Node extends BaseNode {
    public Node(int worldID, int entityID) {
        super(worldID, entityID);
    }

    public final Field getEventIn(String name) {
        return Script.find(this, name, InvalidEventInException.class);
    }

    public final Field getEventOut(String name) {
        return Script.find(this, name, InvalidEventOutException.class);
    }

    public final Field getExposedField(String name) {
        return Script.find(this, name, InvalidExposedFieldException.class);
    }
}
