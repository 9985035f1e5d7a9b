// InvalidFieldChangeException: what a script asked of a node's events or fields does not exist or is not allowed.
package vrml;

public class InvalidFieldChangeException extends IllegalArgumentException {
    public InvalidFieldChangeException() {
    }

    public InvalidFieldChangeException(String message) {
        super(message);
    }
}
