// Event: one event delivered to a script: the event's name, its time stamp and its value.
package vrml;

public class Event implements Cloneable {
    private final String name;
    private final double timeStamp;
    private final ConstField value;

    public Event(String name, double timeStamp, ConstField value) {
        this.name = name;
        this.timeStamp = timeStamp;
        this.value = value;
    }

    public String getName() {
        return name;
    }

    public double getTimeStamp() {
        return timeStamp;
    }

    public ConstField getValue() {
        return value;
    }

    public Object clone() {
        return new Event(name, timeStamp, value);
    }

    public String toString() {
        return name + " " + timeStamp;
    }
}
