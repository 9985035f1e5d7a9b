// Mover: the script of mover.wrl. Each fraction of the clock's cycle puts the box on a circle around the
// middle of the view.
import vrml.Event;
import vrml.field.ConstSFFloat;
import vrml.field.SFVec3f;
import vrml.node.Script;

public class Mover extends Script {
    private SFVec3f position;

    public void initialize() {
        position = (SFVec3f) getEventOut("position_changed");
    }

    public void processEvent(Event event) {
        if (!event.getName().equals("set_fraction")) {
            return;
        }
        double angle = 2 * Math.PI * ((ConstSFFloat) event.getValue()).getValue();
        position.setValue((float) (3 * Math.sin(angle)), (float) (2 * Math.cos(angle)) - 2, 0);
    }
}
