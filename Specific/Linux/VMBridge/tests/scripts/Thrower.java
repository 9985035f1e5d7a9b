// A script whose start fails, and which counts its tries.
import vrml.node.Script;

public class Thrower extends Script {
    private int tries;

    public String calls() {
        return "tries " + tries;
    }

    public void initialize() {
        tries++;
        throw new IllegalStateException("no start");
    }
}
