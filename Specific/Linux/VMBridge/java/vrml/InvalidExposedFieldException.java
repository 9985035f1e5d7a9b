// InvalidExposedFieldException: what a script asked of a node's events or fields does not exist or is not allowed.
package vrml;

public class InvalidExposedFieldException extends IllegalArgumentException {
    public InvalidExposedFieldException() {
    }

    public InvalidExposedFieldException(String message) {
        super(message);
    }
}
