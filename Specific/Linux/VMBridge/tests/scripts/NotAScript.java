// A class that is not a script.
public class NotAScript {
}
