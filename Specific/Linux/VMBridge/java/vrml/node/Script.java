// Script: the base of every script class: the browser calls initialize, processEvents, eventsProcessed and
// shutdown; the script reaches its node's fields and eventOuts through getField and getEventOut.
package vrml.node;

import vrml.BaseNode;
import vrml.Browser;
import vrml.Event;
import vrml.Field;
import vrml.InvalidEventOutException;
import vrml.InvalidFieldException;

public abstract class Script extends BaseNode {
    protected Script() {
    }

    public void initialize() {
    }

    public void processEvents(int count, Event[] events) {
        for (int i = 0; i < count && i < events.length; i++) {
            if (events[i] != null) {
                processEvent(events[i]);
            }
        }
    }

    public void processEvent(Event event) {
    }

    public void eventsProcessed() {
    }

    public void shutdown() {
    }

    protected final Field getField(String name) {
        return find(this, name, InvalidFieldException.class);
    }

    protected final Field getEventOut(String name) {
        return find(this, name, InvalidEventOutException.class);
    }

    // The browser's field of the node's event, or the exception of the kind asked for when there is none.
    static Field find(BaseNode node, String name, Class<? extends IllegalArgumentException> missing) {
        try {
            Field field = Browser.getField(node, name);
            if (field != null) {
                return field;
            }
        } catch (InvalidFieldException e) {
            if (missing == InvalidFieldException.class) {
                throw e;
            }
        }
        try {
            throw missing.getConstructor(String.class).newInstance(name);
        } catch (ReflectiveOperationException e) {
            throw new InvalidFieldException(name);
        }
    }
}
