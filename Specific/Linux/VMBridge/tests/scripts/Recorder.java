// A script that writes down every call it gets, and answers each set_fraction with fraction_changed, twice
// the fraction, when the node has that eventOut.
import vrml.Event;
import vrml.field.ConstSFFloat;
import vrml.field.SFFloat;
import vrml.node.Script;

public class Recorder extends Script {
    private final StringBuilder calls = new StringBuilder();

    public String calls() {
        return calls.toString();
    }

    public void initialize() {
        calls.append("initialize;");
    }

    public void processEvents(int count, Event[] events) {
        calls.append("processEvents ").append(count).append(' ').append(events.length);
        for (Event event : events) {
            calls.append(' ').append(event.getName()).append('@').append(event.getTimeStamp());
            if (event.getValue() instanceof ConstSFFloat) {
                float fraction = ((ConstSFFloat) event.getValue()).getValue();
                calls.append('=').append(fraction);
                if (event.getName().equals("set_fraction")) {
                    ((SFFloat) getEventOut("fraction_changed")).setValue(fraction * 2);
                }
            }
        }
        calls.append(';');
    }

    public void eventsProcessed() {
        calls.append("eventsProcessed;");
    }

    public void shutdown() {
        calls.append("shutdown;");
    }
}
