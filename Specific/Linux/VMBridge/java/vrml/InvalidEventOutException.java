// InvalidEventOutException: what a script asked of a node's events or fields does not exist or is not allowed.
package vrml;

public class InvalidEventOutException extends IllegalArgumentException {
    public InvalidEventOutException() {
    }

    public InvalidEventOutException(String message) {
        super(message);
    }
}
