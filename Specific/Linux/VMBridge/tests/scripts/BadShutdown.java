// A script whose shutdown fails.
import vrml.node.Script;

public class BadShutdown extends Script {
    public void shutdown() {
        throw new IllegalStateException("no stop");
    }
}
