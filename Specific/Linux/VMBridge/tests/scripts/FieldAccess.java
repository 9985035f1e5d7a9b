// A script through which the tests reach the natives of vrml.Browser: it names nodes by their world and
// entity IDs, and answers with a text: what it read, or the class and message of the exception it met.
import java.lang.reflect.InvocationTargetException;
import java.lang.reflect.Modifier;
import java.util.ArrayList;
import java.util.Arrays;
import java.util.List;
import vrml.Browser;
import vrml.Field;
import vrml.field.SFVec3f;
import vrml.node.Node;
import vrml.node.Script;

public class FieldAccess extends Script {
    private static String failure(Throwable e) {
        return e.getClass().getName() + ": " + e.getMessage();
    }

    // The value fields of a field object, below vrml.Field, in declaration order from the top class down.
    private static List<java.lang.reflect.Field> valueFields(Field field) {
        List<Class<?>> classes = new ArrayList<>();
        for (Class<?> c = field.getClass(); c != Field.class && c != null; c = c.getSuperclass()) {
            classes.add(0, c);
        }
        List<java.lang.reflect.Field> fields = new ArrayList<>();
        for (Class<?> c : classes) {
            for (java.lang.reflect.Field f : c.getDeclaredFields()) {
                // The final ones (a list's row width) say what the class is, not what it holds.
                if (!Modifier.isStatic(f.getModifiers()) && !Modifier.isFinal(f.getModifiers())) {
                    f.setAccessible(true);
                    fields.add(f);
                }
            }
        }
        return fields;
    }

    private static String text(Object value) {
        if (value instanceof Object[]) return Arrays.deepToString((Object[]) value);
        if (value instanceof float[]) return Arrays.toString((float[]) value);
        if (value instanceof int[]) return Arrays.toString((int[]) value);
        if (value instanceof double[]) return Arrays.toString((double[]) value);
        if (value instanceof byte[]) return Arrays.toString((byte[]) value);
        return String.valueOf(value);
    }

    private static String type(Field field) {
        String name = field.getClass().getSimpleName();
        return name.startsWith("Const") ? name.substring(5) : name;
    }

    private static void call(String native_, Field field) throws Throwable {
        try {
            Browser.class.getMethod(native_ + type(field), Field.class).invoke(null, field);
        } catch (InvocationTargetException e) {
            throw e.getCause();
        }
    }

    // The value fields' texts after the get native, separated by spaces.
    private static String describe(Field field) throws Throwable {
        call("getFieldValue", field);
        StringBuilder s = new StringBuilder();
        for (java.lang.reflect.Field f : valueFields(field)) {
            if (s.length() > 0) s.append(' ');
            s.append(text(f.get(field)));
        }
        return s.toString();
    }

    public String nodeType(int world, int entity) {
        try {
            return Browser.getNodeType(new Node(world, entity));
        } catch (Throwable e) {
            return failure(e);
        }
    }

    // The class of the node's field of that name.
    public String field(int world, int entity, String name) {
        try {
            return Browser.getField(new Node(world, entity), name).getClass().getName();
        } catch (Throwable e) {
            return failure(e);
        }
    }

    // What the get native reads of the node's event.
    public String read(int world, int entity, String name) {
        try {
            return describe(Browser.getField(new Node(world, entity), name));
        } catch (Throwable e) {
            return failure(e);
        }
    }

    // Reads one node's event and hands what it read to another node's event of the same type.
    public String copy(int world, int from, String fromName, int to, String toName) {
        try {
            Field source = Browser.getField(new Node(world, from), fromName);
            Field target = Browser.getField(new Node(world, to), toName);
            call("getFieldValue", source);
            for (java.lang.reflect.Field f : valueFields(source)) {
                f.set(target, f.get(source));
            }
            call("setFieldValue", target);
            return "copied";
        } catch (Throwable e) {
            return failure(e);
        }
    }

    // Sets the node's SFVec3f event twice in one call: the second set carries the same time.
    public String setTwice(int world, int entity, String name, float first, float second) {
        try {
            SFVec3f field = (SFVec3f) Browser.getField(new Node(world, entity), name);
            field.setValue(first, first, first);
            field.setValue(second, second, second);
            return "set";
        } catch (Throwable e) {
            return failure(e);
        }
    }

    // An SFImage of the given bytes set on the node's event.
    public String setImage(int world, int entity, String name, int width, int height, int components,
            byte[] pixels) {
        try {
            vrml.field.SFImage field = (vrml.field.SFImage) Browser.getField(new Node(world, entity), name);
            field.setValue(width, height, components, pixels);
            return "set";
        } catch (Throwable e) {
            return failure(e);
        }
    }

    // Adds the script itself, a node that is no vrml.node.Node, to the node's MFNode event.
    public String addSelf(int world, int entity, String name) {
        try {
            ((vrml.field.MFNode) Browser.getField(new Node(world, entity), name)).addValue(this);
            return "added";
        } catch (Throwable e) {
            return failure(e);
        }
    }

    private Field kept;

    // Keeps the node's field for later calls and reads it.
    public String keep(int world, int entity, String name) {
        try {
            kept = Browser.getField(new Node(world, entity), name);
            return describe(kept);
        } catch (Throwable e) {
            return failure(e);
        }
    }

    public String readKept() {
        try {
            return describe(kept);
        } catch (Throwable e) {
            return failure(e);
        }
    }

    public String writeKept() {
        try {
            call("setFieldValue", kept);
            return "written";
        } catch (Throwable e) {
            return failure(e);
        }
    }

    public String worldURL() {
        String url = Browser.getWorldURL();
        return url == null ? "null" : "[" + url + "]";
    }

    public String createVrmlFromString(String text) {
        try {
            Node[] nodes = Browser.createVrmlFromString(text);
            return nodes == null ? "null" : String.valueOf(nodes.length);
        } catch (Throwable e) {
            return failure(e);
        }
    }

    public String addRoute(int world, int from, String fromName, int to, String toName) {
        try {
            Browser.addRoute(new Node(world, from), fromName, new Node(world, to), toName);
            return "added";
        } catch (Throwable e) {
            return failure(e);
        }
    }

    public String loadURL(String url) {
        try {
            Browser.loadURL(new String[] {url}, new String[0]);
            return "loaded";
        } catch (Throwable e) {
            return failure(e);
        }
    }
}
