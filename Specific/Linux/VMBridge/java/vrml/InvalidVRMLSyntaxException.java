// InvalidVRMLSyntaxException: the browser refused what a script asked of it.
package vrml;

public class InvalidVRMLSyntaxException extends Exception {
    public InvalidVRMLSyntaxException() {
    }

    public InvalidVRMLSyntaxException(String message) {
        super(message);
    }
}
