// InvalidFieldException: what a script asked of a node's events or fields does not exist or is not allowed.
package vrml;

public class InvalidFieldException extends IllegalArgumentException {
    public InvalidFieldException() {
    }

    public InvalidFieldException(String message) {
        super(message);
    }
}
