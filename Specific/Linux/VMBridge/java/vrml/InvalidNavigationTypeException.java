// InvalidNavigationTypeException: what a script asked of a node's events or fields does not exist or is not allowed.
package vrml;

public class InvalidNavigationTypeException extends IllegalArgumentException {
    public InvalidNavigationTypeException() {
    }

    public InvalidNavigationTypeException(String message) {
        super(message);
    }
}
