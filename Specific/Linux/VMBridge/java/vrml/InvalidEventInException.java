// InvalidEventInException: what a script asked of a node's events or fields does not exist or is not allowed.
package vrml;

public class InvalidEventInException extends IllegalArgumentException {
    public InvalidEventInException() {
    }

    public InvalidEventInException(String message) {
        super(message);
    }
}
