// InvalidRouteException: the browser refused what a script asked of it.
package vrml;

public class InvalidRouteException extends Exception {
    public InvalidRouteException() {
    }

    public InvalidRouteException(String message) {
        super(message);
    }
}
